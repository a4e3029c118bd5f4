// The host of each visit, taken from the URL module's split of its address without building a URL, is what
// the URL parser gives.

#include "ChromeHistoryAddresses.h"
#include "app/URLHost.h"
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace glimmo {
namespace {

// The rule, as the URL parser has it.
std::optional<std::string> hostByTheURLParser(const std::string& address) {
    const std::optional<URL> url = URL::parse(address);
    std::optional<std::string> host = url ? url->host() : std::nullopt;
    return host && !host->empty() ? host : std::nullopt;
}

TEST(ChromeHistoryHostTest, TheHostOfAnAddressAsWrittenOutByHand) {
    const struct {
        std::string address;
        std::optional<std::string> host;
    } cases[] = {
        {"https://www.example.com/path?q=1#top", "www.example.com"},
        {"HTTPS://User:Pa%20ss@Example.COM:8080/x", "Example.COM"},
        {"http://[2001:db8::1]:443/", "2001:db8::1"},
        {"http://caf%C3%A9.example/", "café.example"},
        {"http://bad%FF.example/", "bad%FF.example"}, // not UTF-8 once decoded: kept as written
        {"chrome-extension://abcdef/page.html", "abcdef"},
        {"https://example.com:/", "example.com"},
        {"file:///etc/hosts", std::nullopt},
        {"data:text/plain,hello", std::nullopt},
        {"www.example.com/path", std::nullopt},
        {"https://example.com:65536/", std::nullopt},
        {"https://example.com/a b", std::nullopt},
        {"https://example.com/#a#b", std::nullopt},
        {"https://z\xC3\xBCrich.example/", std::nullopt},
        {"https://a@b@example.com/", std::nullopt},
        {"1http://example.com/", std::nullopt},
        {"http://[::1/", std::nullopt},
    };
    for (const auto& [address, host] : cases) {
        EXPECT_EQ(hostOfVisitedURL(address), host) << address;
        EXPECT_EQ(hostByTheURLParser(address), host) << address;
    }
}

// Every kind of address gives what the URL parser gives; each kind gives both outcomes it can.
TEST(ChromeHistoryHostTest, TheHostOfEveryGeneratedAddressIsTheURLParsers) {
    testing::AddressRandom random(20261207);
    std::vector<int> withHost(testing::addressKinds.size());
    std::vector<int> withoutHost(testing::addressKinds.size());
    for (int i = 0; i < 60000; ++i) {
        std::size_t kind = 0;
        const std::string address = testing::generatedAddress(random, &kind);
        const std::optional<std::string> expected = hostByTheURLParser(address);
        ASSERT_EQ(hostOfVisitedURL(address), expected) << address;
        ++(expected ? withHost : withoutHost)[kind];
    }
    for (std::size_t kind = 0; kind < testing::addressKinds.size(); ++kind) {
        const testing::AddressKind& drawn = testing::addressKinds[kind];
        EXPECT_TRUE(!drawn.someHaveAHost || withHost[kind] > 0) << drawn.name << ": none had a host";
        EXPECT_TRUE(!drawn.someHaveNone || withoutHost[kind] > 0) << drawn.name << ": all had a host";
    }
}

} // namespace
} // namespace glimmo
