// The start-up floor: the bare window that also does, raw and in sequence,
// the bus work no panel can leave out: connect, authenticate and Hello, ask
// who owns the runtime's name, then four times GetRealTimeDB and
// GetVariableValue, the values put into the four boxes before the window is
// shown. libdbus is used directly (bench/minimal_client.h), so none of the
// panel's code is in its path. It reports its first paint through the same
// probe as the panel's.
//   floor_window   (quendra-sim must be serving under the first class identifier)
#include <QApplication>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "automation/dbus/bus_mapping.h"
#include "bench/bare_window.h"
#include "bench/minimal_client.h"
#include "runtime_link/contract.h"

namespace {

constexpr const char* kRows[] = {"VAR00001", "VAR00002", "ChildPrj\\VAR00001", "ChildPrj\\VAR00002"};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    const std::vector<QLineEdit*> boxes = bench::buildBareWindow(window);
    // Held open while the window lives, as the panel holds its own.
    std::optional<bench::MinimalClient> client;
    try {
        client.emplace();
        const std::string owner = client->ownerOf(automation::dbus::busNameForClassId(runtime_link::kClassIds[0]));
        const std::string document(automation::dbus::kDocumentPath);
        const std::string db(runtime_link::kRealTimeDbPath);
        for (std::size_t row = 0; row < boxes.size(); ++row) {
            client->call(client->prebuild(owner, document, nullptr, std::string(runtime_link::kGetRealTimeDB)));
            const std::string value = client->callForText(
                client->prebuild(owner, db, nullptr, std::string(runtime_link::kGetVariableValue), kRows[row]));
            boxes[row]->setText(QString::fromStdString(value));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "floor_window: %s\n", e.what());
        return 1;
    }
    window.show();
    return application.exec();
}
