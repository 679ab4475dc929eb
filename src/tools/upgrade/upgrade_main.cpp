/*
 * Passes the command line unchanged to tools::upgradeMain and returns its result as the process
 * exit code.
 */
#include "tools/programs.h"

int main(int argc, char **argv)
{
    return tools::upgradeMain(argc, argv);
}
