/*
 * Maps a Qt key code to its chart command: Plus and Equal both zoom in, and any key not listed
 * gives None.
 */
#include "measure/logic/chartnavigationkeys.h"

#include <Qt>

ChartKeyCommand chartKeyCommand(int key)
{
    switch (key) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: return ChartKeyCommand::ZoomIn;
    case Qt::Key_Minus: return ChartKeyCommand::ZoomOut;
    case Qt::Key_Home: return ChartKeyCommand::Reset;
    case Qt::Key_Left: return ChartKeyCommand::Left;
    case Qt::Key_Down: return ChartKeyCommand::Down;
    case Qt::Key_Up: return ChartKeyCommand::Up;
    case Qt::Key_Right: return ChartKeyCommand::Right;
    default: break;
    }
    return ChartKeyCommand::None;
}
