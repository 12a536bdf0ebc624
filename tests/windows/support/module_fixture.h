// Each test loads the gauge DLL afresh, against a fresh emulated host, and
// unloads it at the end.
#pragma once

#include <gtest/gtest.h>

#include "emulator/host/emulated_host.h"
#include "support/loaded_module.h"

class GaugeModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        EmulatorReset();
        module = LoadGaugeModule();
        ASSERT_NE(module.handle, nullptr) << "LoadLibrary failed, error " << GetLastError();
        ASSERT_NE(module.importTable, nullptr) << "no ImportTable export";
        ASSERT_NE(module.linkage, nullptr) << "no Linkage export";
    }

    void TearDown() override {
        // A test that stopped half-way must not leave a timer whose procedure
        // is unloaded with the DLL.
        if (module.handle != nullptr && module.linkage != nullptr) StopModule(module);
        UnloadGaugeModule(module);
    }

    LoadedModule module = {};
};
