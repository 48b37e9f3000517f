/*
 * Declares the entry point that runs the language table editor program.
 */
#pragma once

namespace gv::lang::editor {

int runLanguageEditor(int& argc, char** argv);

}  // namespace gv::lang::editor
