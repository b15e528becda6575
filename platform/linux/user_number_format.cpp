#include <QLocale>

#include "platform/user_number_format.h"

namespace platform {

// QLocale::system() follows LC_ALL, then LC_NUMERIC, then LANG, as every
// program on this system reads them.
automation::NumberFormat userNumberFormat()
{
    const QLocale system = QLocale::system();
    return automation::NumberFormat{system.decimalPoint().toStdString(), system.groupSeparator().toStdString()};
}

}  // namespace platform
