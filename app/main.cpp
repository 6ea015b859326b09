/*
 * Program entry: passes the arguments to RunProject1 and returns its result as the exit status.
 */
#include "app/Project1.h"

int main(int argc, char** argv)
{
    return RunProject1(argc, argv);
}
