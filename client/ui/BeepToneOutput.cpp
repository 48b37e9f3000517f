/*
 * Maps both beeper tones and the system beep to QApplication::beep(), ignoring frequency and
 * duration.
 */
#include "client/ui/BeepToneOutput.h"

#include <QApplication>

namespace gv::client {

void BeepToneOutput::tone(int, int)
{
    QApplication::beep();
}

void BeepToneOutput::systemBeep()
{
    QApplication::beep();
}

}  // namespace gv::client
