#include "toolkit/quorvis/files/Disclosure.h"

#include <gtest/gtest.h>

#include <string>

namespace toolkit::quorvis {
namespace {

using namespace std::string_literals;

TEST(SecretContent, FindsKeysAnywhereInAText) {
    for (
        const std::string& key :
        {"-----BEGIN PRIVATE KEY-----\nMIIE"s, "-----BEGIN RSA PRIVATE KEY-----\r\nMIIE"s,
         "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED"s,
         "-----BEGIN ENCRYPTED PRIVATE KEY-----\nMIIE"s, "-----BEGIN OPENSSH PRIVATE KEY-----\nb3Bl"s,
         "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQVY"s,
         R"({"private_key": "-----BEGIN PRIVATE KEY-----\nMIIE"})"s,
         "KEY=-----BEGIN EC PRIVATE KEY----- MHc"s, "<k>-----BEGIN PRIVATE KEY-----&#10;MII</k>"s,
         "client-key-data: LS0tLS1CRUdJTiBSU0EgUFJJVkFURSBLRVktLS0tLQ=="s,
         "x: LS0tLS1CRUdJTiBQUklWQVRFIEtFWS0tLS0t"s, "x: LS0tLS1CRUdJTiBPUEVOU1NIIFBSSVZBVEUgS0VZLS0tLS0="s,
         "PrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\n"s, "# x\nAGE-SECRET-KEY-1QQ"s,
         "root:$6$salt$IxDD3jeSOb5eB1CX5LBsqZFVkJdido3OUILO5Ifz5iwMuTS4XMS130MTSuDDl3aCI6WouIL9AjRbLCelDCy.g.:1::"s,
         "u:$y$j9T$abcdefgh$0123456789012345678901234567890123456789012:19000:0:99999:7:::"s,
         "u:$apr1$abcdefgh$0123456789012345678901"s,
         "u:$2y$05$abcdefghijklmnopqrstuv0123456789012345678901234567890"s,
         "Created: 2020\nKey: (protected-private-key (rsa"s}) {
        EXPECT_TRUE(holdsKey(key)) << key;
        EXPECT_TRUE(holdsKey(std::string(100'000, ' ') + key + "\nmore")) << key;
        EXPECT_TRUE(holdsKey("\xFF\x80\0"s + key)) << key;
    }
}

TEST(SecretContent, RecognisesKeyStoresByTheirStart) {
    for (const std::string& start :
         {"PuTTY-User-Key-File-3: ssh-ed25519\n"s, "\xFE\xED\xFE\xED\0\0\0\2"s, "\xCE\xCE\xCE\xCE\0\0\0\2"s,
          "\x30\x82\x04\xBD\x02\x01\x00\x30\x0D\x06"s, "\x30\x82\x04\xA4\x02\x01\x00\x02\x82\x01"s,
          "\x30\x77\x02\x01\x01\x04\x20\x01"s, "\x30\x82\x09\x01\x02\x01\x03\x30\x82\x08"s,
          "\x30\x80\x02\x01\x03\x30\x80\x06"s, "\x05\x02\0\0\0\x20\0\2"s + std::string(0x20, 'x'),
          "\x05\x04\0\x0C\0\1"s, "\x95\x03\x98\x04\x5F\0\0\0\0"s, "\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5"s,
          "(11:private-key(3:rsa"s, "SSH PRIVATE KEY FILE FORMAT 1.1\n"s})
        EXPECT_TRUE(beginsAsKey(start, start.size())) << start;
}

TEST(SecretContent, AcceptsTextsThatOnlyMentionKeys) {
    for (const std::string& text :
         {"-----BEGIN CERTIFICATE-----\nMIIE"s, "-----BEGIN PUBLIC KEY-----\nMIIE"s,
          "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQ"s,
          "if (line == \"-----BEGIN RSA PRIVATE KEY-----\") {"s,
          "'-----BEGIN RSA PRIVATE KEY-----\\n' . $key"s, "-----BEGIN OPENSSH PRIVATE KEY-----\0next text"s,
          "certificate-authority-data: LS0tLS1CRUdJTiBDRVJUSUZJQ0FURS0tLS0t"s, "s/(..):(..)/$2:$1$3/"s,
          "root:x:0:0:root:/root:/bin/bash\n"s, "PrivateKey = /etc/key\n"s, "PGP PRIVATE KEY"s, ""s})
        EXPECT_FALSE(holdsKey(text)) << text;
    for (const std::string& start : {"\x7F"
                                     "ELF\2\1\1"s,
                                     "PK\3\4\x14\0\0\0"s, "MZ\x90\0\3\0\0\0"s, "\xCA\xFE\xBA\xBE\0\0\0\x34"s,
                                     "\x30\x82\x03\x79\x30\x82\x02\x61\xA0\x03"s, "#!/bin/sh\nexit 0\n"s, ""s,
                                     "\x30"s, "\x05\x02"s, "\x1F\x8B\x08\0\0\0\0\0"s, "0 1 2 3 4 5"s})
        EXPECT_FALSE(beginsAsKey(start, start.size())) << start;
}

}  // namespace
}  // namespace toolkit::quorvis
