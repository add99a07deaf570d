// Command-line habits shared by the four programs: help and version
// arguments, data-directory arguments typed without their trailing "/", and
// the data directory of the runs without arguments.
#pragma once

#include <string>

namespace common {

// When argv[1] is "-h" or "--help", writes `usage` to standard output; when
// it is "--version", writes "<program> <version>\n"; in both cases returns
// true and the program ends with status 0. Otherwise returns false and
// nothing is written. Call after setProgramName, before anything else runs.
bool handleHelpAndVersion(int argc, char** argv, const char* usage);

// The data-directory prefix to use for the argument `arg`, whose first input
// file is `arg + inputName`. When `arg` does not end with "/", names an
// existing directory, and `arg + inputName` does not exist, the argument is
// read as that directory: the result is `arg + "/"`. In every other case the
// result is `arg` unchanged (a plain prefix).
std::string dataDirArgument(const std::string& arg, const std::string& inputName);

// The data directory of `program`'s run without arguments:
// "<parent of the running executable's folder>/share/communitysearch/<program>/".
// The build tree places the executables one folder below the build root and
// that data under <build>/share/communitysearch/, so the same rule serves the
// build tree and an installed tree (PREFIX/bin, PREFIX/share).
std::string defaultDataDir(const std::string& program);

}  // namespace common
