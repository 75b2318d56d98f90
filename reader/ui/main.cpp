// quilview: the hypertext reader.
#include "reader/platform/platform.h"
#include "reader/ui/ui.h"

int main(int argc, char** argv) {
    quilview::UseHostPlatform();
    return quilview::ReaderMain(argc, argv);
}
