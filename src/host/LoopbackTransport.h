#pragma once

#include <websocketpp/transport/asio/endpoint.hpp>

#include <cstddef>
#include <limits>
#include <vector>

// The library's asio transport with two changes for a host on this machine.

// A connection that hands a whole message to the socket in one write, where
// the library caps every write at 64 KiB (asio's transfer_all): a 1 MiB
// image took twenty writes, and as many waits in the event loop.
template <typename config>
class LoopbackConnection : public websocketpp::transport::asio::connection<config> {
    using base = websocketpp::transport::asio::connection<config>;

public:
    using base::base;

protected:
    // The handshake's write goes as the library writes it.
    using base::async_write;

    // Hides the library's: the connection calls the one of its transport type.
    void async_write(const std::vector<websocketpp::transport::buffer>& parts,
                     websocketpp::transport::write_handler done) {
        namespace asio = websocketpp::lib::asio;
        buffers.clear();
        for (const websocketpp::transport::buffer& part : parts) buffers.push_back(asio::buffer(part.buf, part.len));
        // As much as the socket takes, each time; the library's completion.
        const auto whole = [](const asio::error_code& error, std::size_t) {
            return error ? std::size_t{0} : std::numeric_limits<std::size_t>::max();
        };
        using websocketpp::lib::placeholders::_1;
        using websocketpp::lib::placeholders::_2;
        const auto written =
            websocketpp::lib::bind(&LoopbackConnection::handle_async_write, this->get_shared(), done, _1, _2);
        if constexpr (config::enable_multithreading) {
            asio::async_write(this->get_raw_socket(), buffers, whole, this->get_strand()->wrap(written));
        } else {
            asio::async_write(this->get_raw_socket(), buffers, whole, written);
        }
    }

private:
    std::vector<websocketpp::lib::asio::const_buffer> buffers;  // the message being written
};

// An endpoint whose connections are LoopbackConnections, and that connects
// to a host given as an address at once. The library resolves every host,
// and its resolver starts a thread and asks the system's name service (a
// netlink query) for what is already a number: most of a start-up's time to
// registration. A host given as a name is resolved as before.
template <typename config>
class LoopbackTransport : public websocketpp::transport::asio::endpoint<config> {
    using base = websocketpp::transport::asio::endpoint<config>;

public:
    typedef LoopbackConnection<config> transport_con_type;
    typedef websocketpp::lib::shared_ptr<transport_con_type> transport_con_ptr;

protected:
    // Hides the library's: the client calls the one of its transport type.
    void async_connect(transport_con_ptr connection, websocketpp::uri_ptr uri,
                       websocketpp::transport::connect_handler done) {
        namespace asio = websocketpp::lib::asio;
        asio::error_code notAnAddress;
        const asio::ip::address address = asio::ip::make_address(uri->get_host(), notAnAddress);
        if (notAnAddress) {
            base::async_connect(connection, uri, done);
            return;
        }
        connection->set_uri(uri);
        // From here on as the library goes on after a resolve, with its
        // timeout and its completion.
        using websocketpp::lib::bind;
        using websocketpp::lib::placeholders::_1;
        const typename base::timer_ptr timer = connection->set_timer(
            config::timeout_connect, bind(&LoopbackTransport::handle_connect_timeout, this, connection,
                                          typename base::timer_ptr(), done, _1));
        const asio::ip::tcp::endpoint to(address, uri->get_port());
        const auto connected = bind(&LoopbackTransport::handle_connect, this, connection, timer, done, _1);
        if constexpr (config::enable_multithreading) {
            connection->get_raw_socket().async_connect(to, connection->get_strand()->wrap(connected));
        } else {
            connection->get_raw_socket().async_connect(to, connected);
        }
    }
};
