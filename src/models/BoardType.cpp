/*
 * Maps a serial number to "full" or "half": listed board codes decide first, otherwise the model
 * number against FULL_BOARD_LIMIT.
 */
#include "models/BoardType.h"

namespace models {

QString boardTypeFor(const vantorix::SerialNumber& serial)
{
    switch (serial.year) {
    case 65:
    case 72:
        return FULL_BOARD;
    case 66:
    case 74:
        return HALF_BOARD;
    default:
        return serial.model < FULL_BOARD_LIMIT ? FULL_BOARD : HALF_BOARD;
    }
}

}  // namespace models
