#pragma once
// The date picker of dialogs: a date field with a calendar that drops down,
// exchanged with a time value in seconds since 1970-01-01 00:00:00 UTC, as
// the measurement files store it.

#include <cstdint>

class CDataExchange;
class QDateEdit;
class QWidget;

// A date picker showing the local date, limited to the days whose local
// midnight a 32-bit time value can hold.
QDateEdit* CreateDatePicker(QWidget* parent);

// Member -> control: the local date of the value. Control -> member: the
// date shown, at the local time of day the member held (midnight when that
// time is outside the picker's range). No check refuses.
void DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, int64_t& seconds);
