#include "toolkit/quorvah/scan/RecordFilter.h"

#include <gtest/gtest.h>

using toolkit::quorvah::withoutPasswords;

TEST(RecordFilter, HashesOfPasswordsAreRemovedAndLocksStay) {
    EXPECT_EQ(withoutPasswords("/etc/shadow",
                               "a:$y$j9T$x:19000:0:99999:7:::\nb:!$6$x:1:::::\nc:*:1:::::\nd:!*:1\ne::1\nf"),
              "a:x:19000:0:99999:7:::\nb:!:1:::::\nc:*:1:::::\nd:!*:1\ne::1\nf");
}

TEST(RecordFilter, PasswordsInAddressesOfPrintersAreRemoved) {
    EXPECT_EQ(withoutPasswords("/etc/cups/printers.conf",
                               "<Printer laser>\nDeviceURI ipp://user:geheim@host/laser\n</Printer>\n"),
              "<Printer laser>\nDeviceURI ipp://host/laser\n</Printer>\n");
}

TEST(RecordFilter, PasswordsOfTheKernelsCommandLineAreRemoved) {
    const std::string line = withoutPasswords("/proc/cmdline", "root=/dev/sda1 luks.password=geheim quiet\n");
    EXPECT_EQ(line.find("geheim"), std::string::npos) << line;
    EXPECT_NE(line.find("root=/dev/sda1"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("\n"));
}

TEST(RecordFilter, PasswordsInConfigurationsOfGuestsAreRemoved) {
    EXPECT_EQ(
        withoutPasswords("/etc/libvirt/qemu/a.xml",
                         "<graphics type='vnc' passwd='geheim' port='-1'/>\n<password>geheim</password>\n"),
        "<graphics type='vnc' passwd='***' port='-1'/>\n<password>***</password>\n");
    EXPECT_EQ(withoutPasswords("/etc/pve/qemu-server/1.conf", "name: a\ncipassword: geheim\n"),
              "name: a\ncipassword: ***\n");
}

TEST(RecordFilter, OnlyTheKindOfContainerStaysOfTheFirstProcesssVariables) {
    const std::string variables("PASSWORD=geheim\0container=lxc\0TOKEN=geheim\0", 44);
    EXPECT_EQ(withoutPasswords("/proc/1/environ", variables), std::string("container=lxc\0", 14));
    EXPECT_EQ(withoutPasswords("/proc/1/environ", std::string("PASSWORD=geheim\0", 16)), "");
}

TEST(RecordFilter, OtherFilesStayAsTheyAre) {
    EXPECT_EQ(withoutPasswords("/etc/os-release", "PASSWORD=x\n"), "PASSWORD=x\n");
    EXPECT_EQ(withoutPasswords("/etc/passwd", "a:x:1:1::/:/bin/sh\n"), "a:x:1:1::/:/bin/sh\n");
}
