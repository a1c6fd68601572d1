// Entry of peruzinst.
#include <iostream>
#include <string>
#include <vector>

#include "peruzinst/peruzinst.h"

// Passes the arguments after the program name to peruzinstMain and returns its status.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return peruzinstMain(args, std::cout, std::cerr);
}
