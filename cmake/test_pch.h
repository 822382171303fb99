// Precompiled once for all test programs, which share one set of compile flags.
#pragma once
#include "pch.h"
#include <QtCore/QTemporaryDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
