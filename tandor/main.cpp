/*
 * Calls startProgram first; the result of runProgram becomes the exit status.
 */
#include "common/error.h"
#include "common/process_start.h"
#include "tandor/tandor.h"

int main(int argc, char** argv) {
    common::startProgram("tandor");
    return common::runProgram([&] { return tandor::tandorMain(argc, argv); });
}
