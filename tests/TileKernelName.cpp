// Prints the name of the tile kernel that this build picks on the processor
// it runs on, for the tests that run the programs on other processors.
#include <cstdio>

#include "UpdateTrailingTile.h"

int main() { return printf("%s\n", TileKernelName()) > 0 ? 0 : 3; }
