#include "platform/ui/DatePicker.h"

#include "platform/ui/Dialog.h"

#include <QDateEdit>
#include <QDateTime>

#include <limits>

namespace {

// The first and last days whose whole local day lies within a signed 32-bit
// count of seconds, whatever the time zone.
QDate FirstDay() { return QDate(1970, 1, 2); }
QDate LastDay() { return QDate(2038, 1, 17); }

} // namespace

QDateEdit* CreateDatePicker(QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit->setDateRange(FirstDay(), LastDay());
    edit->setDate(QDate::currentDate());
    return edit;
}

void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, int64_t& seconds)
{
    auto* edit = qobject_cast<QDateEdit*>(pDX->PrepareCtrl(nIDC));
    if (!edit)
        return;
    const QDateTime held = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    const bool inRange = held.isValid() && held.date() >= FirstDay() && held.date() <= LastDay();
    if (!pDX->m_bSaveAndValidate) {
        edit->setDate(inRange ? held.date() : (held.date() < FirstDay() ? FirstDay() : LastDay()));
        return;
    }
    const QTime timeOfDay = inRange ? held.time() : QTime(0, 0);
    QDateTime chosen(edit->date(), timeOfDay, Qt::LocalTime);
    if (!chosen.isValid()) // a time skipped by a clock change: the start of the day
        chosen = QDateTime(edit->date().startOfDay(Qt::LocalTime));
    seconds = chosen.toSecsSinceEpoch();
}
