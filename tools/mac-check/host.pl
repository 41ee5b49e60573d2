#!/usr/bin/perl
# A tiny host for the Mac checklist: a WebSocket server on 127.0.0.1 that
# starts the plugin as the host would, shows it keys and presses them, so
# that a window can see what the plugin's input did. Core Perl only, as every
# macOS has it (Node.js is not on every Mac). Prints one line per step and
# what the plugin answered:
#   registered | pressed NAME | alert NAME | pointer X Y | guardian PIDS | killed PID | FAIL why
#
#   perl host.pl --exe bin/deckmouse-macos --folder org.deckmouse.sdPlugin \
#                --area X,Y,W,H [--kill] [--log FILE]
# The area is a rectangle in global desktop pixels (top-left origin) that the
# clicks, the drag and the scrolls land in; --kill ends the run with a drag
# lock held and the plugin killed outright, for the guardian to let go.
use strict;
use warnings;
use Digest::SHA qw(sha1_base64);
use Getopt::Long;
use IO::Select;
use IO::Socket::INET;
use JSON::PP;
use POSIX qw(:sys_wait_h);
use Time::HiRes qw(time sleep);

my ($exe, $folder, $area, $kill, $log) = ('', '', '', 0, '/dev/null');
GetOptions('exe=s' => \$exe, 'folder=s' => \$folder, 'area=s' => \$area, 'kill' => \$kill, 'log=s' => \$log)
  or die "usage: host.pl --exe EXE --folder DIR --area X,Y,W,H [--kill] [--log FILE]\n";
my ($ax, $ay, $aw, $ah) = split /,/, $area;
die "--area X,Y,W,H in pixels\n" unless defined $ah && "$ax$ay$aw$ah" =~ /^[-0-9]+$/ && $aw > 40 && $ah > 40;
$| = 1;

my $json = JSON::PP->new->canonical;
my $uuid = 'D3C4B5A6978812345678901234567890';
my $device = 'E3C5B4F2A8D94A7C9F1D2B3A4C5D6E7F';
my $server = IO::Socket::INET->new(LocalAddr => '127.0.0.1', LocalPort => 0, Listen => 1, ReuseAddr => 1)
  or die "FAIL no listening socket: $!\n";
my $info = $json->encode({
  application => { language => 'en', platform => $^O eq 'darwin' ? 'mac' : 'linux', version => '6.9.1.21000' },
  devices => [{ id => $device, name => 'Stream Deck', size => { columns => 5, rows => 3 }, type => 0 }],
  plugin => { uuid => 'org.deckmouse', version => '1.0.0.0' },
});

my $plugin = fork();
die "FAIL cannot start the plugin: $!\n" unless defined $plugin;
if ($plugin == 0) {
  chdir $folder or die "FAIL no folder $folder\n";
  open STDOUT, '>>', $log or die "FAIL no log $log\n";
  exec $exe, '-port', $server->sockport, '-pluginUUID', $uuid, '-registerEvent', 'registerPlugin', '-info', $info;
  die "FAIL cannot run $exe: $!\n";
}

sub fail { print "FAIL $_[0]\n"; kill 'TERM', $plugin; exit 1 }

my $select = IO::Select->new($server);
fail('the plugin did not connect within 15 s') unless $select->can_read(15);
my $socket = $server->accept;
$select = IO::Select->new($socket);
my $buffer = '';

# Adds what comes in within `seconds` to the buffer; false when nothing came.
sub read_some {
  my ($seconds) = @_;
  return 0 unless $select->can_read($seconds);
  my $got = sysread $socket, $buffer, 65536, length $buffer;
  fail('the plugin closed the connection') unless $got;
  return 1;
}

my $deadline = time + 10;
read_some($deadline - time) until $buffer =~ /\r\n\r\n/ || time > $deadline;
my ($key) = $buffer =~ /^Sec-WebSocket-Key:\s*(\S+)/mi or fail('no WebSocket handshake');
$buffer =~ s/^.*?\r\n\r\n//s;
my $accept = sha1_base64($key . '258EAFA5-E914-47DA-95CA-C5AB0DC85B11') . '=';
syswrite $socket, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
  . "Sec-WebSocket-Accept: $accept\r\n\r\n";

sub send_frame {
  my ($opcode, $payload) = @_;
  my $length = length $payload;
  my $header = chr(0x80 | $opcode);
  if ($length < 126) { $header .= chr($length) }
  elsif ($length < 65536) { $header .= chr(126) . pack('n', $length) }
  else { $header .= chr(127) . pack('NN', 0, $length) }
  syswrite $socket, $header . $payload;
}

sub send_json { send_frame(1, $json->encode($_[0])) }

# The next whole frame from the buffer (the plugin's are masked), or undef.
sub take_frame {
  return undef if length $buffer < 2;
  my ($first, $second) = unpack 'CC', $buffer;
  my ($length, $at) = ($second & 0x7f, 2);
  if ($length == 126) { return undef if length $buffer < 4; $length = unpack 'n', substr $buffer, 2, 2; $at = 4 }
  elsif ($length == 127) { return undef if length $buffer < 10; $length = unpack 'N', substr $buffer, 6, 4; $at = 10 }
  my $mask = '';
  if ($second & 0x80) { $mask = substr $buffer, $at, 4; $at += 4 }
  return undef if length $buffer < $at + $length;
  my $payload = substr $buffer, $at, $length;
  substr($buffer, 0, $at + $length) = '';
  $payload ^= substr($mask x (int($length / 4) + 1), 0, $length) if $mask ne '';
  return [$first & 0x0f, $payload];
}

my %name_of;    # context -> the step's name
my %payload_of; # context -> what willAppear said of the key
my @pointers;   # the pointer places the plugin reported

# Takes the plugin's messages for `seconds`, answering pings.
sub listen_for {
  my ($seconds) = @_;
  my $until = time + $seconds;
  while (1) {
    while (my $frame = take_frame()) {
      my ($opcode, $payload) = @$frame;
      if ($opcode == 9) { send_frame(10, $payload); next }
      if ($opcode == 8) { fail('the plugin closed the connection') }
      next unless $opcode == 1;
      my $message = eval { $json->decode($payload) } or next;
      my $event = $message->{event} // '';
      my $context = $message->{context} // '';
      print "alert ", ($name_of{$context} // $context), "\n" if $event eq 'showAlert';
      # As a host answers: the settings it keeps for the key.
      if ($event eq 'getSettings' && $payload_of{$context}) {
        send_json({ event => 'didReceiveSettings', action => 'org.deckmouse.mouse', context => $context,
                    device => $device, payload => $payload_of{$context} });
      }
      if ($event eq 'sendToPropertyInspector' && ref $message->{payload}{pointer} eq 'HASH') {
        push @pointers, $message->{payload}{pointer};
      }
    }
    my $left = $until - time;
    last if $left <= 0;
    read_some($left);
  }
}

my $registration;
my $registration_deadline = time + 10;
until ($registration = take_frame()) {
  fail('no registration within 10 s') if time > $registration_deadline;
  read_some($registration_deadline - time);
}
my $said = eval { $json->decode($registration->[1]) } // {};
fail('a registration that names another plugin')
  unless ($said->{event} // '') eq 'registerPlugin' && ($said->{uuid} // '') eq $uuid;
print "registered\n";
send_json({ event => 'deviceDidConnect', device => $device,
            deviceInfo => { name => 'Stream Deck', type => 0, size => { columns => 5, rows => 3 } } });

my $column = 0;
sub key {
  my ($name, %settings) = @_;
  my $context = sprintf 'CHECK%027d', $column;
  $name_of{$context} = $name;
  # Every number a press reads, as a settings page stores them: one missing
  # is a key that cannot work.
  my %payload = (settings => { my_sleep => '0', my_offset_x => '0', my_offset_y => '0', my_wheel => '120',
                               my_repeat_loops => '0', %settings },
                 coordinates => { column => $column % 5, row => int($column / 5) }, isInMultiAction => JSON::PP::false);
  $column++;
  $payload_of{$context} = \%payload;
  send_json({ event => 'willAppear', action => 'org.deckmouse.mouse', context => $context, device => $device,
              payload => \%payload });
  listen_for(0.2);
  return { context => $context, payload => \%payload };
}

sub press {
  my ($key, $settle) = @_;
  for my $event ('keyDown', 'keyUp') {
    send_json({ event => $event, action => 'org.deckmouse.mouse', context => $key->{context}, device => $device,
                payload => $key->{payload} });
    listen_for(0.08);
  }
  print "pressed $name_of{$key->{context}}\n";
  listen_for($settle // 0.7);
}

# The pointer as the plugin reads it, through what it tells a settings page.
sub report_pointer {
  my ($key) = @_;
  @pointers = ();
  my %page = (action => 'org.deckmouse.mouse', context => $key->{context}, device => $device);
  send_json({ event => 'propertyInspectorDidAppear', %page });
  listen_for(0.5);
  send_json({ event => 'propertyInspectorDidDisappear', %page });
  if (@pointers) { print "pointer $pointers[0]{x} $pointers[0]{y}\n" } else { print "pointer unknown\n" }
}

my @spot = map { [int($ax + $aw * $_->[0]), int($ay + $ah * $_->[1])] } ([0.25, 0.5], [0.5, 0.5], [0.75, 0.5]);
sub steps { join ';', @_ }

my $place = key('pointer', my_mouse_event => 'MOUSE_CURSOR_POS', my_offset_x => "$spot[1][0]",
                my_offset_y => "$spot[1][1]");
press($place);
report_pointer($place);
press(key('click', my_mouse_event => 'MOUSE_SEQUENCE', my_steps => steps("move @{$spot[0]}", 'click left')));
press(key('double-click', my_mouse_event => 'MOUSE_SEQUENCE', my_steps => steps("move @{$spot[2]}", 'double left')));
my $to_start = key('drag start', my_mouse_event => 'MOUSE_CURSOR_POS', my_offset_x => "$spot[0][0]",
                   my_offset_y => "$spot[0][1]");
my $lock = key('drag lock', my_mouse_event => 'MOUSE_LEFT_TOGGLE');
my $to_end = key('drag end', my_mouse_event => 'MOUSE_CURSOR_POS', my_offset_x => "$spot[2][0]",
                 my_offset_y => "$spot[2][1]");
press($to_start);
press($lock);
press($to_end);
press($lock);
press(key('scroll up', my_mouse_event => 'MOUSE_SEQUENCE', my_steps => steps("move @{$spot[1]}", 'wheel 360')));
press(key('scroll right', my_mouse_event => 'MOUSE_SEQUENCE', my_steps => 'hwheel 240'));
press(key('command-click', my_mouse_event => 'MOUSE_SEQUENCE', my_modifiers => 'META',
          my_steps => steps("move @{$spot[1]}", 'click left')));

if ($kill) {
  press($to_start);
  press($lock, 0.3);
  # The guardian: another process of the same executable.
  open my $listing, '-|', 'pgrep', '-f', "^$exe" or fail('no pgrep');
  my @guardians = grep { $_ != $plugin } map { /(\d+)/ ? $1 : () } <$listing>;
  close $listing;
  print 'guardian ', (@guardians ? "@guardians" : 'none'), "\n";
  kill 'KILL', $plugin;
  waitpid $plugin, 0;
  print "killed $plugin\n";
  exit 0;
}
send_json({ event => 'deviceDidDisconnect', device => $device });
close $socket;
my $waited = time + 5;
sleep 0.05 while waitpid($plugin, WNOHANG) == 0 && time < $waited;
if (waitpid($plugin, WNOHANG) == 0) { kill 'TERM', $plugin; print "FAIL the plugin did not end with its connection\n"; exit 1 }
print "ended\n";
