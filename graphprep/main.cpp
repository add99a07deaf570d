/*
 * Runs graphprepMain inside common::runProgram, whose result becomes the exit status.
 */
#include "common/error.h"
#include "common/process_start.h"
#include "graphprep/command_line.h"

int main(int argc, char** argv) {
    common::startProgram("graphprep");
    return common::runProgram([&] { return graphprep::graphprepMain(argc, argv); });
}
