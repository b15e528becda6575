#include <QLocale>

#include "automation/number_format.h"

namespace automation {

// QLocale::system() follows LC_ALL, then LC_NUMERIC, then LANG, as every
// program on this system reads them.
NumberFormat userNumberFormat()
{
    const QLocale system = QLocale::system();
    return NumberFormat{system.decimalPoint().toStdString(), system.groupSeparator().toStdString()};
}

}  // namespace automation
