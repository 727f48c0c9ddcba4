#!/usr/bin/perl
# Writes the benchmark payload: FILES files holding BYTES bytes in all, in
# two levels of folders of at most 50 files each, the same bytes on every run
# (a linear congruential generator with a fixed seed picks the words and
# sizes).
#
#   make-payload.pl FOLDER FILES BYTES [text|mixed]
#
# text: text-like files, sizes from a quarter to 1.75 times the mean.
# mixed: as real products are, every other file incompressible bytes (MD5 of
# a counter), the rest text-like; a few files of several MB, the others from
# a few bytes to a few hundred KB (log-uniform).
use strict;
use warnings;
use Digest::MD5 qw(md5);

my ($root, $files, $bytes, $kind) = @ARGV;
$kind //= 'text';
die "usage: $0 FOLDER FILES BYTES [text|mixed]\n"
    unless defined $bytes && $files > 0 && $bytes >= $files && $kind =~ /^(text|mixed)$/;

# Words of the kind programs, scripts and documents are made of.
my @words = qw(install package component registry shortcut version folder library setup product
               value data string config module service driver update window dialog button
               return if else for while function class struct public private static const
               the of and to in is that for it with as was on be by this are from);
push @words, "\r\n", "\r\n", "0x7F3A", "{GUID}", "=", ";", "(", ")", "12", "2048";

my $state = 12345;
sub next_random {
    $state = ($state * 1103515245 + 12345) % 2147483648;
    return $state;
}

# Spreads TOTAL bytes over the weights in proportion, each at least one
# byte, adding up to exactly TOTAL.
sub spread {
    my ($total, @weights) = @_;
    my $sum = 0;
    $sum += $_ for @weights;
    my $left = $total;
    my @out;
    for my $i (0 .. $#weights) {
        my $size = $i == $#weights ? $left : int($weights[$i] * $total / $sum);
        $size = 1 if $size < 1;
        $size = $left - ($#weights - $i) if $size > $left - ($#weights - $i);
        push @out, $size;
        $left -= $size;
    }
    return @out;
}

my @sizes;
if ($kind eq 'text' || $files < 20) {
    # Between a quarter and seven quarters of the mean.
    @sizes = spread($bytes, map { 250 + next_random() % 1500 } 1 .. $files);
} else {
    # One file in 250 takes part of 30 % of the bytes (several MB each with
    # 100 MB); the others share the rest, log-uniform from 4 bytes to 256 KB
    # before scaling.
    my $large = int($files / 250) || 1;
    my @big = spread(int($bytes * 0.3), map { 2 + next_random() % 5 } 1 .. $large);
    my @small = spread($bytes - int($bytes * 0.3),
                       map { int(4 * exp(log(65536) * (next_random() % 100000) / 100000)) } 1 .. $files - $large);
    # The large files among the others, at fixed places.
    my $step = int($files / $large);
    for my $i (0 .. $files - 1) {
        push @sizes, ($i % $step == $step - 1 && @big) ? shift @big : (shift @small // shift @big);
    }
}

my $per_folder = 50;
my $folders = int(($files + $per_folder - 1) / $per_folder);
my $top = int(sqrt($folders) + 0.999);
for my $i (0 .. $files - 1) {
    my $folder = int($i / $per_folder);
    my $dir = sprintf("%s/part%02d/group%03d", $root, int($folder / $top), $folder);
    if ($i % $per_folder == 0) {
        system("mkdir", "-p", $dir) == 0 or die "cannot create $dir\n";
    }
    my $text = '';
    my $size = $sizes[$i];
    if ($kind eq 'mixed' && $i % 2) {
        my $block = 0;
        $text .= md5("$i/" . $block++) while length($text) < $size;
    }
    while (length($text) < $size) {
        my $r = next_random();
        $text .= $words[$r % @words] . ($r & 0x100000 ? ' ' : chr(97 + ($r >> 8) % 26) . ' ');
    }
    my $name = sprintf("%s/file%05d.%s", $dir, $i, ('txt', 'dll', 'xml', 'dat')[$i % 4]);
    open(my $out, '>:raw', $name) or die "cannot write $name\n";
    print $out substr($text, 0, $size);
    close($out) or die "cannot write $name\n";
}
