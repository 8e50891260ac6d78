// Starts that meet a running instance on a private session bus: one that
// answers, and ones that are ending: one leaves the bus without answering,
// one has taken its actions down and leaves a moment later.
#include "gtk/bus_registration.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace qingchuan::gtk {
namespace {

// An application id of the test's own. The running instance and the later start must use the same
// one, or they would not meet on the bus.
constexpr const char* kId = "com.qingchuan.RegistrationTest";
// GApplication derives its object path from the id by turning dots into slashes, and a later start
// asks at that path. Change it together with kId.
constexpr const char* kPath = "/com/qingchuan/RegistrationTest";

// What a running instance does when a later start asks for its actions.
enum class Owner { kAnswers, kLeavesWithoutAnswer, kLeavesAfterTakingActionsDown };

// Owns the app's name on its own connection, served by its own thread.
class RunningInstance {
 public:
  // The context is the thread default during the setup because GDBus delivers calls on a
  // registered object to the context that was the default at registration. It is popped again
  // before the thread starts, so that the loop's thread can take it over.
  explicit RunningInstance(Owner behaviour) : behaviour_(behaviour) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    g_main_context_push_thread_default(context_);
    // A connection of its own, not the shared one from g_bus_get, which GApplication uses in this
    // same process: the two sides have to be different peers. The address variable is set by
    // g_test_dbus_up, so the fixture's SetUp must have run.
    connection_ = g_dbus_connection_new_for_address_sync(
        g_getenv("DBUS_SESSION_BUS_ADDRESS"),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // The object or filter is in place before the name is taken, so whoever finds the name also
    // finds the chosen behaviour.
    serve();
    own_name();
    g_main_context_pop_thread_default(context_);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
  }

  ~RunningInstance() {
    // The quit is queued on the loop's own context instead of called from here. Should the thread
    // not have entered g_main_loop_run yet, a direct quit would be lost and the join below would
    // wait forever.
    g_main_context_invoke(
        context_,
        [](gpointer loop) {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    // Joined before anything is released, because callbacks on that thread use the connection and
    // the context.
    thread_.join();
    // In the ending cases the connection may have closed itself already. Otherwise closing it
    // makes the bus give up the name, which the next instance needs to own.
    if (!g_dbus_connection_is_closed(connection_)) g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_object_unref(actions_);
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }

  // Callbacks hold `this` and the destructor releases raw pointers, so a copy would release them
  // twice.
  RunningInstance(const RunningInstance&) = delete;
  RunningInstance& operator=(const RunningInstance&) = delete;

 private:
  // Ends its connection on the question, as a process does that exits.
  static void leave_without_answer(GDBusConnection* connection, const char*, const char*, const char*, const char*,
                                   GVariant*, GDBusMethodInvocation* invocation, gpointer) {
    // The handler owns the invocation, and returning a result would normally consume it. Dropping
    // it sends no reply; once the connection is gone the bus tells the caller NO_REPLY.
    g_object_unref(invocation);
    g_dbus_connection_close(connection, nullptr, nullptr, nullptr);
  }

  // Leaves the bus a moment after a question reaches it, which GDBus
  // answers as one for an object that does not exist.
  static GDBusMessage* leave_soon(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self) {
    // The filter sees traffic both ways. Without these two checks the reply to the instance's own
    // RequestName would already start the countdown.
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
      auto* instance = static_cast<RunningInstance*>(self);
      // The 200 ms let GDBus send its error reply before the connection ends, so the caller gets
      // UNKNOWN_METHOD while the name is still owned. Filters run on GDBus's worker thread, so the
      // timer is attached to the instance's context and the close happens on the loop's thread.
      g_autoptr(GSource) later = g_timeout_source_new(200);
      g_source_set_callback(
          later,
          [](gpointer connection) {
            g_dbus_connection_close(G_DBUS_CONNECTION(connection), nullptr, nullptr, nullptr);
            return G_SOURCE_REMOVE;
          },
          instance->connection_, nullptr);
      g_source_attach(later, instance->context_);
    }
    // Passing the message on lets GDBus answer it; returning null would swallow the question.
    return message;
  }

  void serve() {
    // Created for every behaviour, though only kAnswers exports it, so the destructor can release
    // it without asking which case it was.
    actions_ = g_simple_action_group_new();
    if (behaviour_ == Owner::kAnswers) {
      g_dbus_connection_export_action_group(connection_, kPath, G_ACTION_GROUP(actions_), nullptr);
      return;
    }
    if (behaviour_ == Owner::kLeavesAfterTakingActionsDown) {
      g_dbus_connection_add_filter(connection_, &leave_soon, this, nullptr);
      return;
    }
    static GDBusInterfaceVTable leaving{};
    leaving.method_call = &leave_without_answer;
    // DescribeAll is what a later start calls to learn the actions. It has to be declared, since
    // GDBus answers methods missing from the interface description itself and would not reach
    // leave_without_answer.
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.gtk.Actions'><method name='DescribeAll'>"
        "<arg type='a{s(bgav)}' direction='out'/></method></interface></node>",
        nullptr);
    g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &leaving, nullptr, nullptr, nullptr);
  }

  void own_name() {
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kId, 0x4 /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    // 1 means primary owner. With DO_NOT_QUEUE a name that is still held gives another code at
    // once instead of a place in the queue, so a leftover owner shows up here.
    EXPECT_EQ(result, 1u) << "the running instance owns the name";
  }

  Owner behaviour_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  GSimpleActionGroup* actions_ = nullptr;
  std::thread thread_;
};

// Gives each test a message bus of its own, so neither the desktop's session bus nor a name left
// by another test plays a part.
class BusRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
  }
  void TearDown() override {
    // Also waits for the shared session connection to be released, so objects that hold it, such
    // as the GApplication, must be gone by now. They are locals of the test body for that reason.
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

 private:
  GTestDBus* bus_ = nullptr;
};

TEST_F(BusRegistration, ALaterStartHandsOverToAnInstanceThatAnswers) {
  RunningInstance running(Owner::kAnswers);
  g_autoptr(GApplication) app = g_application_new(kId, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_autoptr(GError) error = nullptr;
  ASSERT_TRUE(register_on_bus(app, &error)) << error->message;
  // Remote means that another process owns the id and this start only forwards to it.
  EXPECT_TRUE(g_application_get_is_remote(app));
}

TEST_F(BusRegistration, AStartDuringTheRunningInstancesEndBecomesTheRunningInstance) {
  const struct {
    Owner ending;
    // The error that g_application_register alone reports for this ending: NO_REPLY comes from the
    // bus after the peer has vanished, UNKNOWN_METHOD from the peer's GDBus, which has no object
    // at the path.
    GDBusError glib_alone;
  } cases[] = {
      {Owner::kLeavesWithoutAnswer, G_DBUS_ERROR_NO_REPLY},
      {Owner::kLeavesAfterTakingActionsDown, G_DBUS_ERROR_UNKNOWN_METHOD},
  };
  for (const auto& [ending, glib_alone] : cases) {
    // Prints the enum as a number: 1 is kLeavesWithoutAnswer, 2 is kLeavesAfterTakingActionsDown.
    SCOPED_TRACE(static_cast<int>(ending));
    {
      // The fixture shows the fault: GLib alone gives up on such a start.
      RunningInstance running(ending);
      g_autoptr(GApplication) app = g_application_new(kId, G_APPLICATION_HANDLES_COMMAND_LINE);
      g_autoptr(GError) error = nullptr;
      EXPECT_FALSE(g_application_register(app, nullptr, &error));
      // The error is null if the registration went through after all; the message then says
      // "registered".
      EXPECT_TRUE(g_error_matches(error, G_DBUS_ERROR, glib_alone)) << (error ? error->message : "registered");
    }
    // A second instance is needed because the first one left the bus on being asked. The block
    // above ends first, so that its destructor has freed the name.
    RunningInstance running(ending);
    g_autoptr(GApplication) app = g_application_new(kId, G_APPLICATION_HANDLES_COMMAND_LINE);
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(register_on_bus(app, &error)) << error->message;
    // Registering is not enough: the start must own the id itself, not point at an instance that
    // is about to disappear.
    EXPECT_FALSE(g_application_get_is_remote(app));
  }
}

}  // namespace
}  // namespace qingchuan::gtk
