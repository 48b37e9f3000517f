// gvbackup: backs single tables of the shared database up to dBASE files and
// restores them, beside a running gvserver.
#include "backup/app/BackupProgram.h"

int main(int argc, char** argv)
{
    return gv::backup::runBackupTool(argc, argv);
}
