#!/usr/bin/perl
# Writes the benchmark payload: FILES text-like files holding BYTES bytes in
# all, in two levels of folders of at most 50 files each, the same bytes on
# every run (a linear congruential generator picks the words and sizes).
#
#   make-payload.pl FOLDER FILES BYTES
use strict;
use warnings;

my ($root, $files, $bytes) = @ARGV;
die "usage: $0 FOLDER FILES BYTES\n" unless defined $bytes && $files > 0 && $bytes >= $files;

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

# File sizes between a quarter and seven quarters of the mean, adding up to
# exactly BYTES.
my @sizes;
my $sum = 0;
for my $i (1 .. $files) {
    my $weight = 250 + next_random() % 1500;
    push @sizes, $weight;
    $sum += $weight;
}
my $left = $bytes;
for my $i (0 .. $files - 1) {
    my $size = $i == $files - 1 ? $left : int($sizes[$i] * $bytes / $sum);
    $size = 1 if $size < 1;
    $size = $left - ($files - 1 - $i) if $size > $left - ($files - 1 - $i);
    $sizes[$i] = $size;
    $left -= $size;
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
    while (length($text) < $size) {
        my $r = next_random();
        $text .= $words[$r % @words] . ($r & 0x100000 ? ' ' : chr(97 + ($r >> 8) % 26) . ' ');
    }
    my $name = sprintf("%s/file%05d.%s", $dir, $i, ('txt', 'dll', 'xml', 'dat')[$i % 4]);
    open(my $out, '>:raw', $name) or die "cannot write $name\n";
    print $out substr($text, 0, $size);
    close($out) or die "cannot write $name\n";
}
