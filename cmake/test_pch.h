// Precompiled once for all test programs, which share one set of compile flags.
#pragma once
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include "pch.h"
