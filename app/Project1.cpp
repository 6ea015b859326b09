#include "app/Project1.h"

#include <cstdio>

int RunProject1(int, char**)
{
    std::puts("Vivivodod: the main window is not there yet; the build and the tests are.");
    return 0;
}
