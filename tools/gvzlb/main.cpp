// gvzlb: lists, fills, extracts and checks .zlb archives.
#include "archive/ZlbTool.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return gv::archive::runZlbTool(app.arguments().mid(1), out, err);
}
