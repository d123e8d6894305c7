#include "toolkit/quorvis/facts/Processes.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace toolkit::quorvis {
namespace {

std::string shown(std::initializer_list<std::string> arguments) {
    std::string all;
    for (const std::string& argument : arguments) all.append(argument).push_back('\0');
    return argumentsWithoutSecrets(all);
}

TEST(SecretArguments, ValuesOfOptionsWithSecretNamesAreReplaced) {
    for (const char* name :
         {"--password", "--passwd",      "-password",    "--db-pass",      "--pwd",
          "--token",    "--api-key",     "--apikey",     "--secret",       "--clientSecret",
          "--auth",     "--credentials", "--ssl_key",    "--privateKey",   "-Dspring.datasource.password",
          "-Dx.key",    "--PASSWORD",    "--passphrase", "--access-token", "--requirepass",
          "--psk"}) {
        const std::string option(name);
        EXPECT_EQ("p " + option + "=***", shown({"p", option + "=hunter2"}));
        EXPECT_EQ("p " + option + "=***", shown({"p", option + "=two words"}));
        EXPECT_EQ("p " + option + " *** -v", shown({"p", option, "hunter2", "-v"}));
        EXPECT_EQ("p " + option + " ***", shown({"p", option, "-hunter2"}))
            << "a value may begin with a dash";
        EXPECT_EQ("sh -c p " + option + " ***", shown({"sh", "-c", "p " + option + " hunter2 -v"}));
    }
}

TEST(SecretArguments, AssignmentsAndHeadersAreReplaced) {
    EXPECT_EQ("env PGPASSWORD=*** psql", shown({"env", "PGPASSWORD=hunter2", "psql"}));
    EXPECT_EQ("env AWS_SECRET_ACCESS_KEY=***", shown({"env", "AWS_SECRET_ACCESS_KEY=hunter2"}));
    EXPECT_EQ("curl -H Authorization: ***", shown({"curl", "-H", "Authorization: Bearer hunter2"}));
    EXPECT_EQ("curl -H X-Api-Key:***", shown({"curl", "-H", "X-Api-Key:hunter2"}));
    EXPECT_EQ("psql host=db user=u password=***", shown({"psql", "host=db user=u password=hunter2 port=1"}));
    EXPECT_EQ("p {\"password\": \"***", shown({"p", "{\"password\": \"hunter2\"}"}));
    EXPECT_EQ("vault kv put password ***", shown({"vault", "kv", "put", "password", "hunter2"}));
    EXPECT_EQ("nmcli wifi.psk ***", shown({"nmcli", "wifi.psk", "hunter2"}));
    EXPECT_EQ("java jdbc:mysql://h/d?user=u&password=***",
              shown({"java", "jdbc:mysql://h/d?user=u&password=hunter2&x=y"}));
}

TEST(SecretArguments, OneLetterOptionsThatMayBePasswordsAreReplaced) {
    EXPECT_EQ("/usr/bin/mysql -u root -p***", shown({"/usr/bin/mysql", "-u", "root", "-phunter"}));
    EXPECT_EQ("p -p***", shown({"p", "-phunter2"}));
    EXPECT_EQ("p -p *** x", shown({"p", "-p", "hunter2", "x"}));
    EXPECT_EQ("sudo sshpass -p *** ssh", shown({"sudo", "sshpass", "-p", "1234", "ssh"}));
    EXPECT_EQ("sh -c sshpass -p *** ssh", shown({"sh", "-c", "sshpass -p 1234 ssh"}));
    EXPECT_EQ("redis-cli -a ***", shown({"redis-cli", "-a", "hunter2"}));
    EXPECT_EQ("ldapsearch -w***", shown({"ldapsearch", "-whunter2"}));
    EXPECT_EQ("curl -u user:***", shown({"curl", "-u", "user:hunter2"}));
    EXPECT_EQ("curl -uuser:***", shown({"curl", "-uuser:hunter2"}));
    EXPECT_EQ("smbclient -U user%***", shown({"smbclient", "-U", "user%hunter2"}));
    EXPECT_EQ("xfreerdp /p:***", shown({"xfreerdp", "/p:hunter2"}));
}

TEST(SecretArguments, UsersInUrlsAndKeysAreReplaced) {
    EXPECT_EQ("git clone https://***@host/x", shown({"git", "clone", "https://user:hunter2@host/x"}));
    EXPECT_EQ("git clone https://***@host", shown({"git", "clone", "https://ghp_abc@host"}));
    EXPECT_EQ("p pg://***@h/d", shown({"p", "pg://u:hun/ter2@h/d"}));
    EXPECT_EQ("p --url=amqp://***@h", shown({"p", "--url=amqp://u:p@ss@h"}));
    EXPECT_EQ("scp ***@host", shown({"scp", "user:hunter2@host"}));
    EXPECT_EQ("p ***", shown({"p", "ghp_0123456789abcdefABCDEF"}));
    EXPECT_EQ("p a=*** b", shown({"p", "a=eyJhbGciOiJIUzI1NiJ9.e30.abc b"}));
    EXPECT_EQ("p ***", shown({"p", "-----BEGIN RSA PRIVATE KEY-----\nMII"}));
}

TEST(SecretArguments, HarmlessArgumentsAreKept) {
    for (const char* arguments :
         {"java -Xmx1g -cp /opt/a.jar:/opt/b.jar -Dcatalina.home=/opt/tomcat "
          "org.apache.catalina.startup.Bootstrap start",
          "nginx: master process /usr/sbin/nginx -g daemon on;", "/usr/sbin/sshd -D -p 2222",
          "postgres -D /var/lib/postgresql -port=5432", "node /srv/app/server.js --port 80 --host 0.0.0.0",
          "python3 -m http.server 8000", "redis-server *:6379",
          "java -classpath /a:/b -jar x.jar http://host:8080/x@1", "npm install left-pad@1.0",
          "sshd: user@pts/0", "called otherwise - -", "x --monkeys 5",
          "systemd --switched-root --system --deserialize 31", "p -path /x -profile prod"}) {
        std::string list(arguments);
        for (char& c : list) c = c == ' ' ? '\0' : c;
        EXPECT_EQ(arguments, argumentsWithoutSecrets(list + '\0'));
    }
    EXPECT_EQ("nginx: master process", shown({"nginx: master process"}));
    EXPECT_EQ("", argumentsWithoutSecrets(""));
    EXPECT_EQ("p", shown({"p", "", ""}));
}

}  // namespace
}  // namespace toolkit::quorvis
