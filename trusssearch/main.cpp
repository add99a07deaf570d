#include "common/error.h"

int main() {
    common::setProgramName("trusssearch");
    common::fatal("not built yet");
}
