// A second program of the same user, as a second RIP starting up: removes
// the stale run folders of the place named by its argument over and over,
// writing one byte to its standard output after each pass, until its
// standard input closes.
#include <poll.h>
#include <unistd.h>

#include "RunTempFolders.h"

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    for (;;) {
        orvogs::RemoveStaleRunTempFolders(argv[1]);
        if (write(STDOUT_FILENO, "+", 1) != 1)
            return 1;
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) > 0)
            return 0;  // closed (or written to): the test is done
    }
}
