// The round trip of every record kind through the uninstaller's side of the
// uninstall proxy: the same rows as the installer's leg (see
// tests/engine/UndoRoundTrip.h).
#include "tests/engine/UndoRoundTrip.h"

#include "uninstall/ZylUninstallerProxy.h"

namespace {

using namespace roundtrip;

const Leg kUninstallerLeg{"Uninstaller", [](const UninstallParam& param) -> std::unique_ptr<ZylUnInstallProxy> {
                              return std::make_unique<ZylUninstallerProxy>(param);
                          }};

TEST_P(RoundTrip, TheMachineIsBackAsBefore)
{
    Run();
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(Rows()), ::testing::Values(kUninstallerLeg)), RowName);

} // namespace
