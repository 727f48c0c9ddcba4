// The round trip of every record kind through the installer's uninstall
// proxy (see UndoRoundTrip.h).
#include "tests/engine/UndoRoundTrip.h"

namespace {

using namespace roundtrip;

const Leg kInstallerLeg{"Installer", [](const UninstallParam& param) {
                            return std::make_unique<ZylUnInstallProxy>(param);
                        }};

TEST_P(RoundTrip, TheMachineIsBackAsBefore)
{
    Run();
}

INSTANTIATE_TEST_SUITE_P(Rows, RoundTrip, ::testing::Combine(::testing::ValuesIn(Rows()), ::testing::Values(kInstallerLeg)),
                         RowName);

} // namespace
