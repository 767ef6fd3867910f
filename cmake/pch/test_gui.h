// What every window test includes, precompiled once when ZORVIK_PCH is on.
#include "gui.h"

#include <QTemporaryDir>
#include <QtTest>
