/*
 * Runs a CompressJob by copying it into a TCompressForm and showing that through the dialog
 * runner, then reports the form's completed flag and error text.
 */
#include "archive/widgets/CompressFormRunner.h"

#include "archive/widgets/TCompressForm.h"
#include "common/widgets/DialogRunner.h"

namespace gv::archive {

bool CompressFormRunner::run(const CompressJob& job, QString* error)
{
    TCompressForm form(m_parent, m_translator);
    form.compressMode = job.mode;
    form.workFolder = job.workFolder;
    form.archiveName = job.archiveName;
    form.memberName = job.memberName;
    form.targetText = job.targetText;
    form.expandFolder = job.expandFolder;
    m_dialogs.run(form);
    // The caller may pass no error pointer.
    if (error)
        *error = form.errorText();
    return form.completed();
}

} // namespace gv::archive
