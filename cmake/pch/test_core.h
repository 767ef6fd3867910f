// What every test without a window includes, precompiled once when ZORVIK_PCH is on.
#include "core.h"

#include <QTemporaryDir>
#include <QtTest>
