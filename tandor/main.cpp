#include "common/error.h"

int main() {
    common::setProgramName("tandor");
    common::fatal("not built yet");
}
