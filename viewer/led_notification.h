// The LED that flashes while a page renders with the progress indicator
// switched off: a platform user notification that starts two seconds after
// the render began and is ended when it finishes.
#pragma once

#include "viewer/notification_calls.h"

// out = a + b field by field, carrying milliseconds into seconds, seconds
// into minutes, minutes into hours and hours into the day; the day does not
// carry into the month, and the day of the week is 0.
void SystemTimeAdd(SYSTEMTIME* out, const SYSTEMTIME* a, const SYSTEMTIME* b);

void StartLedNotification();
void StopLedNotification();
