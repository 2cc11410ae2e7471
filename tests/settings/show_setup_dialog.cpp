// Opens the setup dialog on a record at the defaults, and once it has painted prints
// its window rectangle ("dialog-rect left top right bottom") for a screenshot; closes
// it a few seconds later. Exit code 0 when the dialog opened, painted and closed.
#include "command_line/tool_command_line.h"
#include "dialog_session.h"
#include "host_settings_block.h"
#include "module/settings/settings_store.h"

#include <commctrl.h>
#include <windows.h>

#include <cstdio>

int main(int argc, char **argv) {
    CLI::App app{"Opens the setup dialog on a record at the defaults, prints its window\n"
                 "rectangle once it has painted, and closes it a few seconds later\n"
                 "(scripts/screenshot-dialog.sh).",
                 "show_setup_dialog"};
    torvane::command_line::UseToolGrammar(app, "usage: show_setup_dialog");
    int exitStatus = 0;
    if (!torvane::command_line::ParseOrExit(app, argc, argv, "show_setup_dialog", &exitStatus)) {
        return exitStatus;
    }

    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    HostSettingsBlock block({});
    LoadSettings(block.Handle());

    DialogSession session;
    session.block = &block;
    session.steps = {
        Custom([](HWND dialog) {
            RECT rect = {};
            GetWindowRect(dialog, &rect);
            std::printf("dialog-rect %ld %ld %ld %ld\n", rect.left, rect.top, rect.right,
                        rect.bottom);
            std::fflush(stdout);
        }),
        Pause(4000),
        ClickButton(IDCANCEL),
    };
    RunSetupDialog(session, 20000);
    return session.result == 1 && session.everPainted && !session.closedBySession ? 0 : 1;
}
