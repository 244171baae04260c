// The socket layer's Winsock behaviour over POSIX, on 127.0.0.1 only.
#include "platform/Winsock.h"
#include "platform/SocketTestHooks.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
class WinsockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestAllowOnlyLoopback(true);
        WSADATA data;
        // 0x0002 asks for version 2.0, with the major number in the low byte; the layer must
        // report back exactly that version.
        ASSERT_EQ(WSAStartup(0x0002, &data), 0);
        EXPECT_EQ(data.wVersion, 0x0002);
    }
    void TearDown() override
    {
        // The connect filter and the injected local addresses are per-test hooks; resetting them
        // here, before the clean-up, keeps one test's settings from reaching the next, since
        // TearDown still runs when an assertion ends a test early.
        TestClearConnectFilter();
        TestUseRealLocalAddresses();
        WSACleanup();
    }

    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        address.sin_port = htons(port);
        return address;
    }

    // A listener on 127.0.0.1 at a free port.
    static SOCKET Listener(bool nonBlocking, uint16_t* port)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        u_long mode = nonBlocking ? 1 : 0;
        // A non-zero mode sets non-blocking. It is set on the listener before listen, and the
        // accept test relies on accepted sockets taking this mode.
        ioctlsocket(s, FIONBIO, &mode);
        sockaddr_in address = Loopback(0);
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(s, 5), 0);
        int length = sizeof address;
        // Binding to port 0 lets the system choose a free port. getsockname reads the chosen one
        // back, with length passed in and out.
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        *port = ntohs(address.sin_port);
        return s;
    }

    static SOCKET NonBlockingConnect(uint16_t port, int* result)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        u_long mode = 1;
        ioctlsocket(s, FIONBIO, &mode);
        sockaddr_in address = Loopback(port);
        *result = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return s;
    }

    // Waits briefly until a zero-byte receive reports the connection standing.
    static bool WaitConnected(SOCKET s)
    {
        char none = 0;
        // A zero-byte receive returns 0 once the connection stands and SOCKET_ERROR while it is
        // pending, so polling it, up to a limit of 400, tells when the connect finished.
        return WaitUntil([&] { return recv(s, &none, 0, 0) == 0; }, 400);
    }
};
} // namespace

TEST(WinsockStartupTest, CallsFailBeforeStartupAndAfterTheLastCleanup)
{
    // With no start-up yet, calls fail and report WSANOTINITIALISED.
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0002, &data), 0);
    // Start-ups are counted. After two start-ups, the first clean-up leaves the socket usable, the
    // second closes it, and a third has nothing to undo and fails.
    ASSERT_EQ(WSAStartup(0x0002, &data), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(WSACleanup(), 0);
    u_long waiting = 0;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0) << "one start-up is still counted";
    ASSERT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);

    // The last clean-up closed the socket: its handle is dead even after a
    // new start-up, though the system may reuse the number.
    ASSERT_EQ(WSAStartup(0x0002, &data), 0);
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    // 12345 is an arbitrary handle never opened here, so it is rejected as not a socket.
    EXPECT_EQ(send(12345, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(INVALID_SOCKET), SOCKET_ERROR);
    // Stream sockets over TCP alone: another type, or another protocol, is
    // refused.
    const struct
    {
        int type;
        int protocol;
    } refused[] = {{2, 0}, {SOCK_STREAM, 17}};
    for (const auto& r : refused)
    {
        EXPECT_EQ(socket(AF_INET, r.type, r.protocol), INVALID_SOCKET) << r.type << r.protocol;
        EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    }
    WSACleanup();
}

TEST_F(WinsockTest, ZeroByteReceiveTellsWhetherAConnectHasFinished)
{
    uint16_t port = 0;
    SOCKET listener = Listener(true, &port);

    int result = 0;
    SOCKET client = NonBlockingConnect(port, &result);
    // Loopback connects may complete immediately or report would-block; both are accepted.
    EXPECT_TRUE(result == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
    EXPECT_TRUE(WaitConnected(client));
    // Connected, it holds no error, and an option set reads back.
    int value = -1;
    int length = sizeof value;
    EXPECT_EQ(getsockopt(client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&value), &length),
              0);
    EXPECT_EQ(value, 0);
    const int on = 1;
    ASSERT_EQ(
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on),
        0);
    EXPECT_EQ(
        getsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&value), &length), 0);
    EXPECT_NE(value, 0);

    // A connect that never finishes is not connected, and not would-block.
    TestSetConnectFilter([](std::string&, int&) { return false; });
    SOCKET held = NonBlockingConnect(port, &result);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    char none = 0;
    EXPECT_EQ(recv(held, &none, 0, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
    TestClearConnectFilter();

    // A refused connect never reads as connected.
    closesocket(listener);
    SOCKET refused = NonBlockingConnect(port, &result);
    // With the listener closed, the connect is refused. Twenty checks about 100 microseconds apart
    // make sure the zero-byte receive keeps failing with a real error. It never reports
    // would-block, which callers would read as still connecting.
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(recv(refused, &none, 0, 0), SOCKET_ERROR);
        EXPECT_NE(WSAGetLastError(), WSAEWOULDBLOCK);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    closesocket(client);
    closesocket(held);
    closesocket(refused);
}

TEST_F(WinsockTest, AcceptedSocketsTakeTheListenersNonBlockingMode)
{
    uint16_t port = 0;
    SOCKET listener = Listener(true, &port);
    // A non-blocking listener with nothing queued fails with would-block instead of waiting.
    EXPECT_EQ(accept(listener, nullptr, nullptr), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    int result = 0;
    SOCKET client = NonBlockingConnect(port, &result);
    ASSERT_TRUE(WaitConnected(client));
    SOCKET accepted = INVALID_SOCKET;
    // The connection may not be queued yet when the client sees it standing, so accept is retried
    // up to 2000 times.
    for (int i = 0; i < 2000 && accepted == INVALID_SOCKET; ++i)
        accepted = accept(listener, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);

    // Nothing to read: a blocking socket would hang here.
    char buffer[16];
    EXPECT_EQ(recv(accepted, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ASSERT_EQ(send(client, "abcdef", 6, 0), 6);
    u_long waiting = 0;
    // Loopback delivery can lag the send, so FIONREAD is polled until all 6 bytes are counted.
    for (int i = 0; i < 2000 && waiting < 6; ++i)
        ioctlsocket(accepted, FIONREAD, &waiting);
    EXPECT_EQ(waiting, 6u);
    EXPECT_EQ(recv(accepted, buffer, sizeof buffer, 0), 6);

    sockaddr_in peer = {};
    int length = sizeof peer;
    ASSERT_EQ(getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &length), 0);
    EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");
    closesocket(accepted);
    closesocket(client);
    closesocket(listener);
}

TEST_F(WinsockTest, SendingToAClosedPeerFailsWithoutASignal)
{
    uint16_t port = 0;
    SOCKET listener = Listener(false, &port);
    int result = 0;
    SOCKET client = NonBlockingConnect(port, &result);
    // The listener is blocking, so accept waits here for the non-blocking client's connection.
    SOCKET accepted = accept(listener, nullptr, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    ASSERT_TRUE(WaitConnected(client));
    closesocket(accepted);

    // The first send may still be taken; the reset peer then fails the rest.
    // SIGPIPE would end the test program here.
    EXPECT_TRUE(WaitUntil(
        [&] {
            // Would-block is excluded because it only means the send buffer is full; the loop ends
            // on a real failure from the reset peer.
            return send(client, "ping", 4, 0) == SOCKET_ERROR &&
                   WSAGetLastError() != WSAEWOULDBLOCK;
        },
        400));
    closesocket(client);
    closesocket(listener);
}

TEST_F(WinsockTest, ListenerBindsAgainAPortThatClosedConnectionsStillHold)
{
    uint16_t port = 0;
    SOCKET listener = Listener(false, &port);
    int result = 0;
    SOCKET client = NonBlockingConnect(port, &result);
    SOCKET accepted = accept(listener, nullptr, nullptr);
    ASSERT_TRUE(WaitConnected(client));
    // The accepting side closes first (the client sees the end of the
    // stream), so its port is left in TIME_WAIT.
    closesocket(accepted);
    char none = 0;
    // A one-byte receive returning 0 is the end of the stream. Waiting for it ensures the
    // accepting side's close happened first, before the client closes.
    ASSERT_TRUE(WaitUntil([&] { return recv(client, &none, 1, 0) == 0; }, 1000));
    closesocket(client);
    closesocket(listener);

    SOCKET again = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(port);
    // The test expects the port to bind again at once, even though the closed connection on that
    // port is still in TIME_WAIT.
    EXPECT_EQ(bind(again, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << WSAGetLastError();
    EXPECT_EQ(listen(again, 5), 0);
    closesocket(again);
}

TEST_F(WinsockTest, AddressListQueryReportsTheInjectedAddressesInTwoCalls)
{
    SOCKET query = socket(AF_INET, SOCK_STREAM, 0);
    // The list in two calls, the first learning the size, as dotted addresses.
    auto addresses = [query]
    {
        std::vector<std::string> dotted;
        DWORD needed = 0;
        // The first call passes no buffer; it must fail with WSAEFAULT and set needed to the byte
        // count of the whole list.
        EXPECT_EQ(WSAIoctl(query, SIO_ADDRESS_LIST_QUERY, nullptr, 0, nullptr, 0, &needed, nullptr,
                           nullptr),
                  SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
        std::vector<char> buffer(needed);
        DWORD got = 0;
        if (WSAIoctl(query, SIO_ADDRESS_LIST_QUERY, nullptr, 0, buffer.data(), needed, &got,
                     nullptr, nullptr) != 0)
        {
            ADD_FAILURE() << WSAGetLastError();
            return dotted;
        }
        const SOCKET_ADDRESS_LIST* list =
            reinterpret_cast<const SOCKET_ADDRESS_LIST*>(buffer.data());
        // The list and the sockaddrs its entries point to share the one buffer, so each address
        // must lie wholly inside it.
        for (int i = 0; i < list->iAddressCount; ++i)
        {
            const sockaddr_in* address =
                reinterpret_cast<const sockaddr_in*>(list->Address[i].lpSockaddr);
            EXPECT_GE(reinterpret_cast<const char*>(address), buffer.data());
            EXPECT_LE(reinterpret_cast<const char*>(address + 1), buffer.data() + buffer.size());
            EXPECT_EQ(address->sin_family, AF_INET);
            dotted.push_back(inet_ntoa(address->sin_addr));
        }
        return dotted;
    };

    // The machine's own list leaves loopback out.
    const std::vector<std::string> own = addresses();
    for (const std::string& address : own)
        EXPECT_NE(ntohl(inet_addr(address.c_str())) >> 24, 127u) << address;

    // Injected addresses come back in the order given; an empty injection gives an empty list, and
    // TestUseRealLocalAddresses brings back the machine's own list.
    TestSetLocalAddresses({"10.1.2.3", "192.168.7.9"});
    EXPECT_EQ(addresses(), (std::vector<std::string>{"10.1.2.3", "192.168.7.9"}));
    TestSetLocalAddresses({});
    EXPECT_EQ(addresses(), std::vector<std::string>{});
    TestUseRealLocalAddresses();
    EXPECT_EQ(addresses(), own);
    closesocket(query);
}

TEST(WinsockAddressTest, AddressTextAndByteOrder)
{
    const struct
    {
        const char* text;
        uint32_t host;
    } cases[] = {
        {"10.1.2.3", 0x0A010203u},
        {"127.0.0.1", 0x7F000001u},
        // The shorter forms: the last part fills the remaining bytes.
        {"1.2.3", 0x01020003u},
        {"10.65536", 0x0A010000u},
        {"0x7f.1", 0x7F000001u},
        {"256.1.2.3", INADDR_NONE},
        {"1.2.3.4x", INADDR_NONE},
        {"", INADDR_NONE},
        {nullptr, INADDR_NONE},
    };
    // Worked forms: in "1.2.3" the last part, 3, fills two bytes, giving 0x01020003. In "10.65536"
    // the last part, 0x010000, fills three bytes. In "0x7f.1" the first part is read as hex. 256
    // overflows a byte, and "4x" has trailing text.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        uint32_t address = inet_addr(c.text);
        // inet_addr returns network order, so ntohl turns it into the host values above.
        // INADDR_NONE is all ones and is compared unconverted.
        EXPECT_EQ(address == INADDR_NONE ? INADDR_NONE : ntohl(address), c.host);
    }
    in_addr address;
    address.s_addr = htonl(0xC0A80114u);
    // 0xC0A80114 splits into the bytes 192, 168, 1 and 20.
    EXPECT_STREQ(inet_ntoa(address), "192.168.1.20");
    EXPECT_EQ(ntohs(htons(1337)), 1337);
    const uint16_t port = htons(0x0539);
    // Network order puts the high byte first in memory whatever the host's order: 0x0539 stores
    // 0x05 first, and 0x0A010203 stores 0x0A first.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&port)[0], 0x05);
    const uint32_t word = htonl(0x0A010203u);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&word)[0], 0x0A);
}
