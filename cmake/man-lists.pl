#!/usr/bin/perl
# Keeps the lists of a --help text as lists in the manual page help2man made of it.
# help2man joins indented lines without a description into one paragraph, so a list
# of commands, or a list of exit codes continued on further lines, would run together
# in the page. Rewrites the page file in place:
#   - the lines of the paragraph under a "Commands:" heading each stay a line;
#   - "Exit codes: 0 success, 1 ..." becomes a heading and one item per code;
#   - an option whose description follows its argument after a single space (the
#     option name was too long for the column) gets its description under it.
use strict;
use warnings;

my $file = shift or die "usage: man-lists.pl PAGE.1\n";
local $/;
open my $in, '<', $file or die "$file: $!\n";
my $page = <$in>;
close $in;

$page =~ s{^(\.SS "Commands:"\n\.IP\n)(.*?\n)(?=\.)}{
    my ($heading, $lines) = ($1, $2);
    $heading . join(".br\n", $lines =~ /(.*\n)/g)
}mse;

$page =~ s{^(?:\.PP\n)?Exit codes: (.*?\n)(?=\.[SP]|\z)}{
    my $text = $1;
    $text =~ s/^\.IP\n//mg;
    $text =~ s/\s+/ /g;
    $text =~ s/\s*\.?\s*$//;
    my $items = '';
    for (split /,\s+(?=\d+ )/, $text) {
        my ($code, $meaning) = /^(\d+) (.*)$/ or next;
        $items .= ".TP\n$code\n$meaning\n";
    }
    qq(.SS "Exit codes:"\n) . $items;
}mse;

$page =~ s{^(\.TP\n\\fB\\-[^ \n]*\\fR (?:[^a-z \n]\S*)) ([a-z].*)$}{$1\n$2}mg;

open my $out, '>', $file or die "$file: $!\n";
print $out $page;
close $out;
