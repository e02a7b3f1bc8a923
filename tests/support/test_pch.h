#pragma once
// Precompiled for every test target: the application's Qt set plus GoogleTest and QtTest.
#include "../../cmake/pch.h"
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#include <QtTest/QTest>
#include <QtTest/QSignalSpy>
#include <QtCore/QTemporaryDir>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtCore/QFuture>
#include <cmath>
#include <numbers>
#include <limits>
#include <array>
#include <random>
