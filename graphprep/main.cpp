#include "common/error.h"

int main() {
    common::setProgramName("graphprep");
    common::fatal("not built yet");
}
