// gvclient: the management client.
#include "client/ui/ClientProgram.h"

int main(int argc, char** argv)
{
    return gv::client::runClient(argc, argv);
}
