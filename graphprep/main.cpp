/*
 * Passes the command line on and returns its result as exit status.
 */
#include "graphprep/command_line.h"

int main(int argc, char** argv) { return graphprep::graphprepMain(argc, argv); }
