// gvlang: the language table editor.
#include "language/editor/app/LanguageEditorProgram.h"

int main(int argc, char** argv)
{
    return gv::lang::editor::runLanguageEditor(argc, argv);
}
