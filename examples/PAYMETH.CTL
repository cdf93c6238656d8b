; Payment methods accepted by the Old Mill craft shop.
; Each record: name, clearing board code, card number format, credit limit, card fee.
Cheque or money order
0

0
0
&
Visa
1
#### #### #### ####
2500.00
0.35
&
MasterCard
2
#### #### #### ####
2500.00
0.35
&
