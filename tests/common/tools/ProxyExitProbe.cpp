// Ends through the message proxy before any UI controller is set, with the
// exit code given as its argument.
#include "common/ZylUIMessageProxy.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    ZylUIMessageProxy::Instance()->Exit(argc > 1 ? std::atoi(argv[1]) : 0);
}
