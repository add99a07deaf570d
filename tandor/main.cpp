#include "tandor/tandor.h"

int main(int argc, char** argv) { return tandorMain(argc, argv); }
