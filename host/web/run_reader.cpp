// The reader as a program of the game's page: the game's help
// (RunProgram "quilview ... tavx.qvd") runs it on the same canvas and goes
// on when it returns, as the native game waits for the child program.
#include "host/web/web_host.h"
#include "reader/platform/platform.h"
#include "reader/ui/ui.h"

namespace host {

int RunPageReader(int argc, char** argv) {
    quilview::UseHostPlatform();
    return quilview::ReaderMain(argc, argv);
}

}  // namespace host
