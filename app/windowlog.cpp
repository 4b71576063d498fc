/*
 * Defines the log category; info and debug messages are off by default.
 */
#include "windowlog.h"

Q_LOGGING_CATEGORY(lcWindow, "tavrel.window", QtWarningMsg)
