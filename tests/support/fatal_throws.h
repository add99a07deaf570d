// Turns common::fatal into a thrown common::FatalError for the lifetime of the
// object, so a test can see a fatal input error without the process exiting.
#pragma once

#include "common/error.h"

namespace testsupport {

struct FatalThrows {
    FatalThrows() { common::setFatalThrows(true); }
    ~FatalThrows() { common::setFatalThrows(false); }
    FatalThrows(const FatalThrows&) = delete;
    FatalThrows& operator=(const FatalThrows&) = delete;
};

}  // namespace testsupport
