#include <gtest/gtest.h>

#include "tests/support/ScratchDir.h"
#include "tests/toolkit/quorvah/GroupTester.h"
#include "toolkit/quorvah/sources/CupsPrinters.h"

namespace toolkit::quorvah {
namespace {

using zavtest::ScratchDir;

TEST(Printer, ReportsThePrintersOfCups) {
    const ScratchDir tree;
    tree.write(
        "etc/cups/printers.conf",
        "# Printer configuration file\n<DefaultPrinter laser>\nInfo Laser in room 5\nLocation Room 5\n"
        "MakeModel HP LaserJet 4\nDeviceURI smb://alice:secret@print.example/laser?password=x\nState Idle\n"
        "Shared Yes\n</DefaultPrinter>\n<Printer ink>\nDeviceURI usb://EPSON/ET\nState Stopped\nShared No\n"
        "</Printer>\nInfo outside\n");
    tree.write("etc/cups/ppd/laser.ppd",
               "*PPD-Adobe: \"4.3\"\n*ColorDevice: False\n*DefaultResolution: 600x1200dpi\n"
               "*OpenUI *Duplex/2-Sided Printing: PickOne\n*DefaultDuplex: None\n");
    const GroupData data = gatheredBelow(kPrinter, tree.path());
    ASSERT_EQ((std::vector<std::string>{"ink", "laser"}), keysOf(data));
    expectAll(kPrinter, data.instances()[0],
              {{"Name", "ink"},
               {"PrinterStatus", "Stopped"},
               {"Default", "false"},
               {"DeviceUri", "usb://EPSON/ET"},
               {"Shared", "false"}});
    expectAll(kPrinter, data.instances()[1],
              {{"Name", "laser"},
               {"Description", "Laser in room 5"},
               {"Location", "Room 5"},
               {"PrinterStatus", "Idle"},
               {"Default", "true"},
               {"HorizontalResolution", "600"},
               {"VerticalResolution", "1200"},
               {"DeviceUri", "smb://print.example/laser"},
               {"MakeAndModel", "HP LaserJet 4"},
               {"Shared", "true"},
               {"Color", "false"},
               {"Duplex", "true"}});
}

TEST(Printer, UsesTheListForAllUsersWithoutTheConfiguration) {
    const ScratchDir tree;
    tree.write("etc/printcap", "# made by cupsd\nlaser|Laser in room 5:rm=host:rp=laser:\n\nink|:\n");
    const GroupData data = gatheredBelow(kPrinter, tree.path());
    ASSERT_EQ((std::vector<std::string>{"ink", "laser"}), keysOf(data));
    EXPECT_EQ("Laser in room 5", data.instances()[1].get("Description"));
}

TEST(Printer, ANameDoesNotLeadToAnotherFile) {
    const ScratchDir tree;
    tree.write("etc/cups/printers.conf", "<Printer ../../secret>\n</Printer>\n<Printer >\n</Printer>\n");
    tree.write("etc/secret.ppd", "*PPD-Adobe: \"4.3\"\n*ColorDevice: True\n");
    const GroupData data = gatheredBelow(kPrinter, tree.path());
    EXPECT_EQ(2U, data.instances().size());
    for (const Instance& printer : data.instances()) EXPECT_EQ("", printer.get("Color"));
}

TEST(CupsPrinters, CredentialsAreCutFromAnyUri) {
    const std::pair<const char*, const char*> cases[] = {
        {"ipp://host/printers/a", "ipp://host/printers/a"},
        {"smb://user:p@ss@host/a", "smb://host/a"},
        {"socket://10.0.0.1:9100", "socket://10.0.0.1:9100"},
        {"ipp://u@h", "ipp://h"},
        {"file:/dev/null", "file:/dev/null"},
        {"lpd://h/q?user=x", "lpd://h/q"},
        {"", ""},
    };
    for (const auto& [uri, expected] : cases) EXPECT_EQ(expected, withoutCredentials(uri)) << uri;
}

}  // namespace
}  // namespace toolkit::quorvah
