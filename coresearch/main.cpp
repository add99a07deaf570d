#include "common/error.h"

int main() {
    common::setProgramName("coresearch");
    common::fatal("not built yet");
}
